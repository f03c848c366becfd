// The support data record: decoded independently of the encoder (Base64, big-endian
// length, zlib), with its key order and without secrets.
#include "core/prefs/SupportData.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Inflates the text with zlib directly, checking the stated length.
QByteArray Inflate(const QString &text)
{
    const QByteArray raw = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (raw.size() < 4)
        return QByteArray();
    const uLongf stated = (uLongf(uchar(raw[0])) << 24) | (uLongf(uchar(raw[1])) << 16)
                          | (uLongf(uchar(raw[2])) << 8) | uLongf(uchar(raw[3]));
    QByteArray out(int(stated), '\0');
    uLongf size = stated;
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                   reinterpret_cast<const Bytef *>(raw.constData() + 4), uLong(raw.size() - 4)) != Z_OK
        || size != stated)
        return QByteArray();
    return out;
}

TEST(SupportData, OneLineOfCompressedCompactJson)
{
    Prefs prefs;
    prefs.Language = QStringLiteral("de");
    const QString text = BuildSupportData(QStringLiteral("1.6.03"), prefs);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    const QByteArray json = Inflate(text);
    ASSERT_FALSE(json.isEmpty());
    EXPECT_TRUE(json.startsWith("{\"build\":{\"date\":")) << json.left(60).constData();
    EXPECT_FALSE(json.contains("\n"));
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root.keys(), (QStringList{QStringLiteral("build"), QStringLiteral("prefs"), QStringLiteral("system")}));
    EXPECT_EQ(root[QStringLiteral("build")][QStringLiteral("version")].toString(), QStringLiteral("1.6.03"));
    EXPECT_EQ(root[QStringLiteral("prefs")][QStringLiteral("Language")].toString(), QStringLiteral("de"));
    const QJsonArray screens = root[QStringLiteral("system")][QStringLiteral("screens")].toArray();
    ASSERT_FALSE(screens.isEmpty());
    EXPECT_TRUE(screens[0].toObject().contains(QStringLiteral("SizeX")));
    // The date is a fixed build time: the same on every call.
    EXPECT_EQ(Inflate(BuildSupportData(QStringLiteral("1.6.03"), prefs)), json);
    // The viewer's decoder gives the same bytes back.
    EXPECT_EQ(DecodeSupportData(text), json);
}

TEST(SupportData, LeavesOutSecrets)
{
    Prefs prefs;
    auto *device = new DeviceProfile;
    device->Name = QStringLiteral("Shop laser");
    device->ConnectionType = ConnKind_Serial;
    device->SetString("WifiPassword", QStringLiteral("hunter2"));
    device->SetString("CloudApiKey", QStringLiteral("k-123"));
    device->SetString("AccessToken", QStringLiteral("t-456"));
    prefs.DeviceList.push_back(device);
    ASSERT_TRUE(QJsonDocument(prefs.Write()).toJson().contains("hunter2"));
    const QByteArray json = Inflate(BuildSupportData(QStringLiteral("1.0"), prefs));
    ASSERT_FALSE(json.isEmpty());
    EXPECT_TRUE(json.contains("Shop laser"));
    for (const char *secret : {"hunter2", "k-123", "t-456"})
        EXPECT_FALSE(json.contains(secret)) << secret;
}

TEST(SupportData, DecodingRejectsWhatIsNotSupportData)
{
    EXPECT_TRUE(DecodeSupportData(QString()).isEmpty());
    EXPECT_TRUE(DecodeSupportData(QStringLiteral("not support data at all")).isEmpty());
    // A stated length far beyond any report is refused rather than allocated.
    const QByteArray huge = QByteArray::fromHex("7fffffff") + QByteArray(16, 'x');
    EXPECT_TRUE(DecodeSupportData(QString::fromLatin1(huge.toBase64())).isEmpty());
    // An uncompressed JSON report is taken as it is; noise characters are skipped.
    const QByteArray plain("{\"build\":{}}");
    EXPECT_EQ(DecodeSupportData(QString::fromLatin1(plain.toBase64()).insert(4, QStringLiteral("\n "))), plain);
}

} // namespace
