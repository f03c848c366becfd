#pragma once

// Installs the factories of the vendor G-code device types in the device-type registry;
// later calls change nothing.
void RegisterVendorGCodeProtocols();
