#include "laser/VendorGCodeProtocols.h"

#include "CoreGui/laser/ProtocolDescriptor.h"
#include "laser/xtool/Protocol_XTool.h"

namespace {

template <typename T>
Protocol *Make()
{
    return new T;
}

} // namespace

void RegisterVendorGCodeProtocols()
{
    ProtocolDescriptor::SetFactory(QStringLiteral("xTool"), &Make<Protocol_XTool>);
}
