/*
 * Ties device type names to functions that create the matching protocol object and hands each pair
 * to ProtocolDescriptor. No protocol is built during registration.
 */
#include "laser/VendorGCodeProtocols.h"

#include "CoreGui/laser/ProtocolDescriptor.h"
#include "laser/cubiio/Protocol_Cubiio.h"
#include "laser/fabkit/Protocol_FabKit.h"
#include "laser/vantorex/Protocol_Vantorex.h"
#include "laser/xtool/Protocol_XTool.h"

namespace {

// Each instantiation has the same signature, so one plain function pointer type serves every
// protocol. T needs a default constructor and must convert to Protocol; nothing here keeps the new
// object.
template <typename T>
Protocol *Make()
{
    return new T;
}

} // namespace

void RegisterVendorGCodeProtocols()
{
    ProtocolDescriptor::SetFactory(QStringLiteral("Vantorex 1 A3"), &Make<Protocol_Vantorex1A3>);
    ProtocolDescriptor::SetFactory(QStringLiteral("Vantorex 1 A4"), &Make<Protocol_Vantorex1A4>);
    ProtocolDescriptor::SetFactory(QStringLiteral("Vantorex 2 / Core"), &Make<Protocol_Vantorex2>);
    ProtocolDescriptor::SetFactory(QStringLiteral("Vantorex 3"), &Make<Protocol_Vantorex3>);
    ProtocolDescriptor::SetFactory(QStringLiteral("Cubiio 2"), &Make<Protocol_Cubiio>);
    ProtocolDescriptor::SetFactory(QStringLiteral("FabKit"), &Make<Protocol_FabKit>);
    ProtocolDescriptor::SetFactory(QStringLiteral("iVorta"), &Make<Protocol_GRBL_iVorta>);
    ProtocolDescriptor::SetFactory(QStringLiteral("xTool"), &Make<Protocol_XTool>);
}
