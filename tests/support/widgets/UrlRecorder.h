#pragma once

// Receives the addresses the program hands to the desktop (install it with
// QDesktopServices::setUrlHandler(scheme, &recorder, "open")).
#include <QList>
#include <QObject>
#include <QUrl>

namespace kxtest {

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace kxtest
