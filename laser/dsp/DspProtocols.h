#pragma once

// Installs the factories of the DSP device types ("Ruida", "TopWisdom", "Trocen-AWC") in
// the device-type registry; later calls change nothing.
void RegisterDspProtocols();
