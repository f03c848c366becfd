#pragma once

#include <QString>
#include <QVector>

// A JCZ lens correction file (".cor"), version 1 ("LMC1COR_1.0", UTF-16LE) or 2
// ("JCZ_COR_2_1"). Read only: the header on the first IsValid, the tables on GetTables.
// Construct, SetPath, IsValid, then HasTable and GetTables; the values below are read
// directly after IsValid.
class GalvoCorrectionFile
{
public:
    GalvoCorrectionFile();

    void Reset();
    void SetPath(const QString &path);
    bool IsValid();
    bool HasTable() const { return hasTables; }
    // Copies of both 4225-element tables (sign-magnitude); false, outputs untouched, when
    // the file has none or they cannot be read.
    bool GetTables(QVector<quint16> &galvo1, QVector<quint16> &galvo2);

    // The 16-bit sign-magnitude form of v (bit 15 the sign), low 16 bits kept.
    static quint16 SignMagnitude(qint32 v);

    double unitsPerMm = -1.0;
    double fieldSize = -1.0;
    double galvo1Skew = 1.0, galvo2Skew = 1.0, galvo1Trapezoid = 1.0, galvo2Trapezoid = 1.0,
           galvo1Bulge = 1.0, galvo2Bulge = 1.0;
    QString path;
    bool headerRead = false, tablesRead = false, valid = false, hasTables = false;
    qint32 version = -1;

    static constexpr int Nodes = 4225;
    static constexpr qint64 MaxFileSize = 0x20000;
    static constexpr qint64 Version1TableFileSize = 68128;

private:
    void Load();
    void ReadTable();

    QVector<quint16> table1, table2;
};
