#include "laser/dsp/DspProtocols.h"

#include "CoreGui/laser/ProtocolDescriptor.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"

namespace {

template <typename T>
Protocol *Make()
{
    return new T;
}

} // namespace

void RegisterDspProtocols()
{
    ProtocolDescriptor::SetFactory(QStringLiteral("Ruida"), &Make<Protocol_Ruida>);
    ProtocolDescriptor::SetFactory(QStringLiteral("TopWisdom"), &Make<Protocol_Topwisdom>);
    ProtocolDescriptor::SetFactory(QStringLiteral("Trocen-AWC"), &Make<Protocol_Trocen>);
}
