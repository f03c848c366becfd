/*
 * Returns the same name that the type has in the device registry.
 */
#include "CoreGui/laser/Protocol_Dummy.h"

QString Protocol_Dummy::GetName()
{
    return QStringLiteral("No Machine");
}
