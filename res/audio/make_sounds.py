#!/usr/bin/env python3
"""Writes the program's two short sounds (16-bit mono WAV) next to this script."""
import math
import os
import struct
import wave

RATE = 22050


def tone(freq, seconds, volume, square=False):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        s = math.sin(2 * math.pi * freq * t)
        if square:
            s = 0.6 if s >= 0 else -0.6
        # short attack, exponential fade so that nothing clicks
        env = min(1.0, i / (0.005 * RATE)) * math.exp(-4.0 * t / seconds)
        out.append(volume * env * s)
    return out


def write(name, samples):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


# A rising two-note chime: the job is done.
write("JobCompleted.wav", tone(880, 0.18, 0.5) + tone(1320, 0.35, 0.5))
# Two low buzzes: the transfer failed.
write("TransferError.wav", tone(220, 0.16, 0.45, True) + [0.0] * int(RATE * 0.06) + tone(196, 0.22, 0.45, True))
