// The galvo protocol object: device keys, field transform, capability and status answers,
// and the requests it posts to its board thread.
#include "laser/galvo/Protocol_JCZFiber.h"

#include "laser/galvo/JczCodec.h"
#include "laser/galvo/JczFirmware.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include "CoreGui/laser/Connection_LibUSB.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/RotaryConfig.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/TimerResolution.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

GalvoRotarySettings::GalvoRotarySettings()
{
    axis = 0;
    steps = 5000.0f;
    minSpeed = 500;
    maxSpeed = 3000;
    accelTime = 100;
    returnSpeed = 3000;
    homeSpeed = 500;
    homeTimeout = 10;
    isRotary = true;
    reverse = false;
    returnToStart = true;
    doHome = false;
}

Protocol *CreateJCZFiberProtocol() { return new Protocol_JCZFiber; }

bool RegisterJCZFiberProtocol()
{
    return ProtocolDescriptor::SetFactory(QStringLiteral("JCZFiber"), &CreateJCZFiberProtocol);
}

Protocol_JCZFiber::Protocol_JCZFiber()
{
    UpdateFieldTransform();
    SetHighTimerResolution(true);
}

Protocol_JCZFiber::~Protocol_JCZFiber()
{
    if (worker) {
        worker->stopRequested = true;
        if (!worker->wait(1000)) {
            worker->terminate();
            worker->wait();
        }
        delete worker;
        worker = nullptr;
    }
    SetHighTimerResolution(false);
}

bool Protocol_JCZFiber::AppendUsbIds(QVector<quint32> &ids)
{
    ids.append(quint32(Jcz::VendorId) << 16 | Jcz::ProductId);
    ids.append(quint32(Jcz::VendorId) << 16 | Jcz::BootProductId);
    return true;
}

void Protocol_JCZFiber::SetConnection(Connection *c)
{
    connection = c;
    if (!c || c->GetType() != 5)
        return;
    if (auto *usb = qobject_cast<Connection_LibUSB *>(c)) {
        usb->SetEndpoints(Jcz::EndpointOut, Jcz::EndpointIn);
        QVector<quint32> ids;
        AppendUsbIds(ids);
        usb->SetAllowedIds(ids);
    }
}

bool Protocol_JCZFiber::Connect()
{
    if (!connection || worker)
        return connection != nullptr;
    worker = new Protocol_JCZFiber_Thread(this);
    worker->firmwarePath = firmwarePath;
    LoadDeviceSettings();
    worker->start(QThread::HighPriority);
    return true;
}

void Protocol_JCZFiber::LoadDeviceSettings()
{
    if (profile) {
        const DeviceProfile &p = *profile;
        correctionFile.clear();
        p.GetString("CorrectionFile", correctionFile);
        p.GetBool("CorScaleOverride", corScaleOverride);
        p.GetFloat("FieldOffsetX", fieldOffsetX);
        p.GetFloat("FieldOffsetY", fieldOffsetY);
        p.GetFloat("FieldAngle", fieldAngle);
        p.GetBool("Galvo_1_is_X", galvo1IsX);
        p.GetFloat("Galvo_1_Sign", galvo1Sign);
        p.GetFloat("Galvo_2_Sign", galvo2Sign);
        p.GetFloat("Galvo_1_Scale", galvo1Scale);
        p.GetFloat("Galvo_2_Scale", galvo2Scale);
        p.GetFloat("Galvo_1_Bulge", galvo1Bulge);
        p.GetFloat("Galvo_2_Bulge", galvo2Bulge);
        p.GetFloat("Galvo_1_Skew", galvo1Skew);
        p.GetFloat("Galvo_2_Skew", galvo2Skew);
        p.GetFloat("Galvo_1_Trapezoid", galvo1Trapezoid);
        p.GetFloat("Galvo_2_Trapezoid", galvo2Trapezoid);
        p.GetFloat("FrameSpeed", frameSpeed);
        p.GetInt("Default_LaserOn_TC", defaultLaserOn);
        p.GetInt("Default_LaserOff_TC", defaultLaserOff);
        p.GetInt("Default_End_TC", defaultEnd);
        p.GetInt("Default_Polygon_TC", defaultPolygon);
        p.GetFloat("Default_JumpSpeed", defaultJumpSpeed);
        p.GetInt("Default_MinJumpDelay", defaultMinJumpDelay);
        p.GetInt("Default_MaxJumpDelay", defaultMaxJumpDelay);
        p.GetFloat("Default_MaxJumpDistance", defaultMaxJumpDistance);
        p.GetInt("Laser_Type", laserType);
        p.GetInt("Laser_FiberType", fiberType);
        p.GetFloat("Laser_MinFreq", minFreq);
        float freq = maxFreq;
        if (p.GetFloat("Laser_MaxFreq", freq) && freq > 0.0f)
            maxFreq = freq; // a frequency of 0 would give no PWM period: keep the last one
        p.GetFloat("Laser_OpenMODelay", openMODelay);
        p.GetFloat("Laser_TicklePulse", ticklePulse);
        p.GetFloat("Laser_TickleFreq", tickleFreq);
        p.GetBool("Laser_TickleEnable", tickleEnable);
        p.GetBool("Laser_PWMEnabled", pwmEnabled);
        p.GetBool("Laser_QPulseWidthEnabled", qPulseWidthEnabled);
        p.GetBool("Laser_OscillatorOnDemand", oscillatorOnDemand);
        p.GetFloat("Laser_UV_MinPulse", uvMinPulse);
        p.GetFloat("Laser_UV_MaxPulse", uvMaxPulse);
        p.GetFloat("Laser_SPI_Simmer", spiSimmer);
        p.GetBool("Laser_CO2FPKEnable", co2FpkEnable);
        p.GetFloat("Laser_CO2FPKStart", co2FpkStart);
        p.GetFloat("Laser_CO2FPKIncrement", co2FpkIncrement);
        const struct { const char *bit, *high; int *b; bool *h; } ports[] = {
            {"ReadyPortBit", "ReadyBitHigh", &readyBit, &readyHigh},
            {"BusyPortBit", "BusyBitHigh", &busyBit, &busyHigh},
            {"RedLightPortBit", "RedLightBitHigh", &redLightBit, &redLightHigh},
            {"StartFramePortBit", "StartFrameBitHigh", &startFrameBit, &startFrameHigh},
            {"StartMarkPortBit", "StartMarkBitHigh", &startMarkBit, &startMarkHigh},
            {"StopMarkPortBit", "StopMarkBitHigh", &stopMarkBit, &stopMarkHigh},
            {"DoorProtectPortBit", "DoorProtectBitHigh", &doorBit, &doorHigh},
            {"DoneMarkPortBit", "DoneMarkBitHigh", &doneMarkBit, &doneMarkHigh},
        };
        for (const auto &r : ports) {
            int bit = *r.b;
            if (p.GetInt(r.bit, bit))
                *r.b = bit >= 0 && bit <= 15 ? bit : -1;
            p.GetBool(r.high, *r.h);
        }
        p.GetBool("StartMarkPulseMode", startMarkPulseMode);
        p.GetInt("DoneMarkDuration", doneMarkDuration);
        p.GetBool("RedLightAlways", redLightAlways);
        p.GetBool("RedLightBlanking", redLightBlanking);
        p.GetInt("RedLightJumpDelay", redLightJumpDelay);
        p.GetFloat("RedDotOffsetX", redDotOffsetX);
        p.GetFloat("RedDotOffsetY", redDotOffsetY);
        p.GetFloat("RedDotScaleX", redDotScaleX);
        p.GetFloat("RedDotScaleY", redDotScaleY);
        p.GetFloat("RedDotRestX", redDotRestX);
        p.GetFloat("RedDotRestY", redDotRestY);
        const float size = std::max(p.Width, p.Height);
        if (std::isfinite(size) && size > 0.0f)
            fieldSize = size;
        else
            PostMessage(QCoreApplication::translate(
                            "jcz_fiber_thread",
                            "The galvo field size must be above 0 - keeping %1 mm")
                            .arg(double(fieldSize)),
                        2);
    }
    if (laserType == 1)
        pwmEnabled = true;
    UpdateCorrectionTables();
}

void Protocol_JCZFiber::CopySettingsToWorker()
{
    JczWorkerSettings w;
    w.readyBit = qint8(readyBit);
    w.busyBit = qint8(busyBit);
    w.redLightBit = qint8(redLightBit);
    w.startFrameBit = qint8(startFrameBit);
    w.startMarkBit = qint8(startMarkBit);
    w.stopBit = qint8(stopMarkBit);
    w.doorBit = qint8(doorBit);
    w.doneBit = qint8(doneMarkBit);
    w.readyHigh = readyHigh;
    w.busyHigh = busyHigh;
    w.redLightHigh = redLightHigh;
    w.startFrameHigh = startFrameHigh;
    w.startMarkHigh = startMarkHigh;
    w.stopHigh = stopMarkHigh;
    w.doorHigh = doorHigh;
    w.doneHigh = doneMarkHigh;
    w.doneMarkDuration = doneMarkDuration;
    w.markReleaseMode = startMarkPulseMode;
    const Point2 rest = Board({redDotRestX, redDotRestY});
    w.restX = rest.x;
    w.restY = rest.y;
    w.laserType = laserType;
    w.fiberType = fiberType;
    w.maxFreq = maxFreq;
    w.ticklePulse = ticklePulse;
    w.tickleFreq = tickleFreq;
    w.tickleEnable = tickleEnable;
    w.pwmEnabled = pwmEnabled;
    w.pulseWidthEnabled = qPulseWidthEnabled;
    w.oscillatorOnDemand = oscillatorOnDemand;
    w.uvMinPulse = std::trunc(uvMinPulse);
    w.uvMaxPulse = std::trunc(uvMaxPulse);
    w.simmer = spiSimmer;
    w.simmerOn = spiSimmer != 0.0f;
    w.galvo1IsX = galvo1IsX;
    w.galvo1Scale = galvo1Scale;
    w.galvo2Scale = galvo2Scale;
    w.fieldSize = fieldSize;
    w.UpdateSpeedFactor();
    worker->redLightAlways = redLightAlways;
    worker->PostSettings(w);
}

void Protocol_JCZFiber::UpdateFieldTransform()
{
    float scale1 = galvo1Scale, scale2 = galvo2Scale;
    if (correctionFileValid && !corScaleOverride)
        scale1 = scale2 = 1.0f;
    const float s = 65535.0f / fieldSize;
    XForm scalePart(0, 0, 0, 0, 0, 0);
    if (galvo1IsX) {
        scalePart.m11 = galvo1Sign * scale1 * s;
        scalePart.m22 = galvo2Sign * scale2 * s;
    } else {
        scalePart.m21 = galvo1Sign * scale1 * s;
        scalePart.m12 = galvo2Sign * scale2 * s;
    }
    XForm rotation;
    XForm::SetRotation(rotation, fieldAngle * float(M_PI) / 180.0f);
    fieldTransform = rotation * scalePart;
    fieldTransform.dx = (galvo1IsX ? fieldOffsetX * scale1 : fieldOffsetY * scale2) * s;
    fieldTransform.dy = (galvo1IsX ? fieldOffsetY * scale2 : fieldOffsetX * scale1) * s;
}

void Protocol_JCZFiber::ResetFieldCalibration()
{
    correctionFile.clear();
    correctionFileValid = false;
    fieldSize = 100.0f;
    fieldOffsetX = fieldOffsetY = fieldAngle = 0.0f;
    galvo1IsX = true;
    galvo1Sign = galvo2Sign = galvo1Scale = galvo2Scale = 1.0f;
    galvo1Bulge = galvo2Bulge = galvo1Skew = galvo2Skew = 1.0f;
    galvo1Trapezoid = galvo2Trapezoid = 1.0f;
    // As a settings load: tables, transform, the worker's set, then the re-send.
    UpdateCorrectionTables();
}

bool Protocol_JCZFiber::ExternalFramePressed() { return worker && worker->frameTrigger.Take(); }

bool Protocol_JCZFiber::ExternalStartPressed() { return worker && worker->markTrigger.Take(); }

bool Protocol_JCZFiber::ExternalStopPressed(int &, int &, int &)
{
    return worker && worker->stopTrigger.Take();
}

bool Protocol_JCZFiber::DoorOpen() { return worker && doorBit != -1 && worker->doorTrigger.Peek(); }

bool Protocol_JCZFiber::SupportsPulseWidth()
{
    if (laserType == 2)
        return true;
    if (laserType == 1 && (fiberType == 1 || fiberType == 3))
        return qPulseWidthEnabled;
    return false;
}

bool Protocol_JCZFiber::GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter)
{
    return ReadRotaryConfig(profile, enabled, axis, steps, diameter);
}

bool Protocol_JCZFiber::SetRotarySettings(bool enabled, int axis, float steps, float diameter)
{
    return WriteRotaryConfig(profile, enabled, axis, steps, diameter);
}

bool Protocol_JCZFiber::GetRotaryEnabled(bool &enabled) { return ReadRotaryEnabled(profile, enabled); }

bool Protocol_JCZFiber::SetRotaryEnabled(bool enabled) { return WriteRotaryEnabled(profile, enabled); }

bool Protocol_JCZFiber::IsConnected() { return connection && connection->IsOpen(); }

bool Protocol_JCZFiber::IsBusy()
{
    // Without a board nothing runs; what is posted waits for the board's start-up.
    if (!worker || worker->state == Protocol_JCZFiber_Thread::State_Disconnected)
        return false;
    return worker->busy || worker->paused || worker->request != Protocol_JCZFiber_Thread::Req_None
           || worker->state == Protocol_JCZFiber_Thread::State_List || !worker->actionDone;
}

float Protocol_JCZFiber::GetProgress()
{
    if (!worker || !worker->busy || worker->packetsQueued <= 0)
        return -1.0f;
    return float(worker->packetsSent) / float(worker->packetsQueued);
}

float Protocol_JCZFiber::GetElapsedSeconds()
{
    if (!worker || !worker->busy || !worker->listExecuting || !worker->markJob)
        return -1.0f;
    return float(worker->clock.elapsed() - worker->jobStartMs) / 1000.0f;
}

bool Protocol_JCZFiber::IsPaused() { return worker && worker->paused; }

bool Protocol_JCZFiber::Pause()
{
    if (!worker || worker->paused)
        return false;
    if (worker->busy)
        worker->PostRequest(Protocol_JCZFiber_Thread::Req_Pause);
    return true;
}

bool Protocol_JCZFiber::Resume()
{
    if (!worker || !worker->paused)
        return false;
    worker->PostRequest(Protocol_JCZFiber_Thread::Req_Resume);
    return true;
}

bool Protocol_JCZFiber::Stop()
{
    if (!worker || !(worker->busy || worker->paused))
        return false;
    worker->PostRequest(Protocol_JCZFiber_Thread::Req_Stop);
    return true;
}

int Protocol_JCZFiber::SendJob(const QByteArray &, bool, bool)
{
    // The job went to the board while it was encoded; say whether that really happened.
    if (!worker || !jobQueued)
        return 2;
    jobQueued = false;
    const int s = worker->state;
    if (worker->boardRefused || (s != Protocol_JCZFiber_Thread::State_Idle
                                 && s != Protocol_JCZFiber_Thread::State_List))
        return 2;
    return 0;
}

int Protocol_JCZFiber::GetBoardStatusBits()
{
    if (!worker)
        return 0;
    return (worker->busy ? Jcz::Status_Busy : 0) | (worker->paused ? Jcz::Status_Paused : 0)
           | (worker->ready ? Jcz::Status_Ready : 0)
           | (worker->axisMoving ? Jcz::Status_AxisMoving : 0);
}

int Protocol_JCZFiber::BoardKind() const
{
    return connection && worker ? worker->boardKind.load() : 0;
}

quint16 Protocol_JCZFiber::ReadInputPort() const { return worker ? worker->inputWord.load() : 0; }
