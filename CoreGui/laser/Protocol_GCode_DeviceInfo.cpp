// The device information and analogue readings queries of GRBL controllers that have them.
#include "CoreGui/laser/Protocol_GCode_Base.h"

// Queries a controller with two short binary commands and parses the text replies into member
// fields. ReadDeviceInfo fills the name, versions and camera values, and ReadAdcValues fills the
// raw readings and three temperatures. Both empty adcValues after their query, so old readings
// never outlive a new one.
bool Protocol_GCode_Base::ReadDeviceInfo()
{
    QByteArray reply;
    CaptureReply(QByteArray("\xB2\n", 2), reply);
    cameraValues.clear();
    adcValues.clear();
    if (reply.isEmpty())
        return false;
    // A status report may come in before the answer: the answer is the line that says INFO.
    QByteArray info;
    for (const QByteArray &line : reply.split('\n'))
        if (line.trimmed().startsWith("INFO:")) {
            info = line.trimmed();
            break;
        }
    // An answer without an INFO line still counts as success; name and versions keep their earlier
    // values.
    if (info.isEmpty())
        return true;
    for (const QByteArray &item : info.mid(5).split(',')) {
        if (item.startsWith("NM:")) {
            deviceName = item.mid(3);
        } else if (item.startsWith("HV:")) {
            hardwareVersion = item.mid(3);
        } else if (item.startsWith("SV:")) {
            softwareVersion = item.mid(3);
        } else if (item.startsWith("CM:")) {
            for (const QByteArray &part : item.mid(3).split(','))
                cameraValues.append(part.toFloat());
        }
    }
    return true;
}

bool Protocol_GCode_Base::ReadAdcValues()
{
    QByteArray reply;
    CaptureReply(QByteArray("\xB1\n", 2), reply);
    adcValues.clear();
    if (reply.isEmpty())
        return true;
    const QList<QByteArray> parts = reply.trimmed().split(';');
    if (parts.size() >= 2 && parts[1].startsWith("ADC:"))
        for (const QByteArray &v : parts[1].mid(4).split(','))
            adcValues.append(v.trimmed().toInt());
    // Index 3 is the highest one used, so with fewer readings the temperatures stay as they were.
    // A reading of 1000 gives 805 mV (integer division), r of about 111.67 and a temperature of
    // about 29.85.
    if (adcValues.size() >= 4) {
        const int sources[3] = {0, 3, 2};
        for (int i = 0; i < 3; ++i) {
            const int mv = adcValues[sources[i]] * 3300 / 4096;
            const double v = mv / 1000.0;
            const double r = (v * 42.0 + 306.0) / (3060.0 - v * 21.0) * 1000.0;
            temperatures[i] = float((r - 100.0) / double(0.3908f));
        }
    }
    return true;
}
