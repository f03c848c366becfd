#pragma once

class QString;

// The import of a settings or vendor bundle.
class WindowBundleImport
{
public:
    virtual void ImportBundle(const QString &path) = 0;

protected:
    ~WindowBundleImport() = default;
};
