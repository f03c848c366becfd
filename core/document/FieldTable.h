#pragma once

#include "core/base/JsonRead.h"
#include "core/document/XmlValues.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// One row of a record's field table: the file key, the member, the field id and the rules
// of the file forms. A record's defaults are the values of a default-constructed record;
// every reader, writer and comparison of the record walks its table.

enum class FieldType { Bool, Int, Float, String };

enum FieldFlag : unsigned {
    Field_Always = 1u << 0,      // written even when at its default
    Field_NoXmlWrite = 1u << 1,  // read from XML but never written there
    Field_NotStored = 1u << 2,   // compared only; no file key
    Field_OwnRule = 1u << 3,     // stored by a rule of the record's own ("type")
    Field_Lead = 1u << 4,        // lead group: written only on a Cut sub-layer with a lead
    Field_Words = 1u << 5,       // stored as a word of the row's word list
    Field_ImageOnly = 1u << 6,   // written only for an Image primary
    Field_ToolOnly = 1u << 7,    // written only for tool layers
    Field_OmitMinusOne = 1u << 8,// written unless -1 (instead of unless default)
    Field_HideRule = 1u << 9,    // the layer's hidden flag
    Field_ReceiverOnly = 1u << 10, // differs when the receiving record has it set
    Field_PostXml = 1u << 11,    // read from a legacy "post_" key of XML files
    Field_PostBoth = 1u << 12,   // read from a legacy "post_" key of XML and JSON files
    Field_Fallback = 1u << 13,   // a missing or ill-typed key reads as the row's fallback
};

// The id of a row that no difference list reports.
constexpr int kFieldNoId = -1;

template <class Rec>
struct FieldDef
{
    const char *key;
    FieldType type;
    bool Rec::*b;
    int Rec::*i;
    float Rec::*f;
    QString Rec::*s;
    int id;        // field id, kFieldNoId when never compared
    int diffRank;  // place in a difference list; -1: a difference only sets the "other" flag
    unsigned flags;
    const char *const *words = nullptr; // Field_Words: words[value]
    int wordCount = 0;
    double fallback = 0.0; // Field_Fallback: the value a missing key reads as

    bool Has(unsigned flag) const { return (flags & flag) != 0; }
};

template <class Rec>
constexpr FieldDef<Rec> FieldB(const char *key, bool Rec::*m, int id, int rank, unsigned flags = 0)
{
    return {key, FieldType::Bool, m, nullptr, nullptr, nullptr, id, rank, flags};
}

template <class Rec>
constexpr FieldDef<Rec> FieldI(const char *key, int Rec::*m, int id, int rank, unsigned flags = 0)
{
    return {key, FieldType::Int, nullptr, m, nullptr, nullptr, id, rank, flags};
}

template <class Rec>
constexpr FieldDef<Rec> FieldF(const char *key, float Rec::*m, int id, int rank, unsigned flags = 0)
{
    return {key, FieldType::Float, nullptr, nullptr, m, nullptr, id, rank, flags};
}

template <class Rec>
constexpr FieldDef<Rec> FieldS(const char *key, QString Rec::*m, int id, int rank, unsigned flags = 0)
{
    return {key, FieldType::String, nullptr, nullptr, nullptr, m, id, rank, flags};
}

template <class Rec, int N>
constexpr FieldDef<Rec> FieldW(const char *key, int Rec::*m, int id, int rank, unsigned flags,
                               const char *const (&words)[N])
{
    return {key, FieldType::Int, nullptr, m, nullptr, nullptr, id, rank, flags | Field_Words,
            words, N};
}

// A row whose missing or ill-typed key reads as value instead of leaving the field.
template <class Rec>
constexpr FieldDef<Rec> OrElse(FieldDef<Rec> d, double value)
{
    d.flags |= Field_Fallback;
    d.fallback = value;
    return d;
}

// Strings compare exactly, numbers by value; floats by inequality, so a NaN always differs.
template <class Rec>
bool FieldDiffers(const FieldDef<Rec> &d, const Rec &a, const Rec &b)
{
    switch (d.type) {
    case FieldType::Bool: return a.*d.b != b.*d.b;
    case FieldType::Int: return a.*d.i != b.*d.i;
    case FieldType::Float: return a.*d.f != b.*d.f;
    case FieldType::String: return a.*d.s != b.*d.s;
    }
    return false;
}

template <class Rec>
void CopyField(const FieldDef<Rec> &d, const Rec &from, Rec &to)
{
    switch (d.type) {
    case FieldType::Bool: to.*d.b = from.*d.b; break;
    case FieldType::Int: to.*d.i = from.*d.i; break;
    case FieldType::Float: to.*d.f = from.*d.f; break;
    case FieldType::String: to.*d.s = from.*d.s; break;
    }
}

// The word of a Field_Words row's value; empty when the value has none.
template <class Rec>
QString FieldWord(const FieldDef<Rec> &d, const Rec &r)
{
    const int v = r.*d.i;
    if (v < 0 || v >= d.wordCount)
        return QString();
    return QString::fromLatin1(d.words[v]);
}

// Sets a Field_Words row from a word; false, leaving the field, for other words.
template <class Rec>
bool SetFieldFromWord(const FieldDef<Rec> &d, Rec &r, const QString &word)
{
    for (int v = 0; v < d.wordCount; ++v) {
        if (word == QLatin1String(d.words[v])) {
            r.*d.i = v;
            return true;
        }
    }
    return false;
}

// A record's field table.
template <class Rec>
struct FieldList
{
    const FieldDef<Rec> *rows;
    int count;
    const FieldDef<Rec> *begin() const { return rows; }
    const FieldDef<Rec> *end() const { return rows + count; }
};

// The stored row with the given key; null when there is none.
template <class Rec, class Key>
const FieldDef<Rec> *FindFieldByKey(FieldList<Rec> table, const Key &key)
{
    for (const FieldDef<Rec> &d : table) {
        if (!d.Has(Field_NotStored) && key == QLatin1String(d.key))
            return &d;
    }
    return nullptr;
}

// The ranked rows of a table in difference-list order.
template <class Rec>
std::vector<const FieldDef<Rec> *> RowsByDiffRank(FieldList<Rec> table)
{
    std::vector<const FieldDef<Rec> *> rows;
    for (const FieldDef<Rec> &d : table) {
        if (d.diffRank >= 0)
            rows.push_back(&d);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const FieldDef<Rec> *x, const FieldDef<Rec> *y) {
        return x->diffRank < y->diffRank;
    });
    return rows;
}

// Appends the ids of the ranked rows in which a and b differ, in rank order, one id per
// rank; sets other when a folded row (rank -1, with an id) differs.
template <class Rec>
void AppendFieldDiffs(FieldList<Rec> table, const std::vector<const FieldDef<Rec> *> &ranked,
                      const Rec &a, const Rec &b, std::vector<int> &ids, bool &other)
{
    int lastRank = -1;
    for (const FieldDef<Rec> *d : ranked) {
        const bool differs = d->Has(Field_ReceiverOnly) ? bool(a.*d->b) : FieldDiffers(*d, a, b);
        if (differs && d->diffRank != lastRank) {
            ids.push_back(d->id);
            lastRank = d->diffRank;
        }
    }
    for (const FieldDef<Rec> &d : table) {
        if (d.diffRank < 0 && d.id != kFieldNoId && FieldDiffers(d, a, b))
            other = true;
    }
}

// Whether a row's value is written by the "when not default" rule.
template <class Rec>
bool FieldWritten(const FieldDef<Rec> &d, const Rec &r, const Rec &defaults)
{
    if (d.Has(Field_OmitMinusOne))
        return r.*d.i != -1;
    return d.Has(Field_Always) || FieldDiffers(d, r, defaults);
}

// JSON form of a row: numbers, booleans, strings, floats widened to double; a word row
// whose value has no word writes nothing.
template <class Rec>
void WriteFieldJson(const FieldDef<Rec> &d, const Rec &r, QJsonObject &obj)
{
    const QString key = QString::fromLatin1(d.key);
    if (d.Has(Field_Words)) {
        const QString word = FieldWord(d, r);
        if (!word.isEmpty())
            obj.insert(key, word);
        return;
    }
    switch (d.type) {
    case FieldType::Bool: obj.insert(key, r.*d.b); break;
    case FieldType::Int: obj.insert(key, r.*d.i); break;
    case FieldType::Float: obj.insert(key, double(r.*d.f)); break;
    case FieldType::String: obj.insert(key, r.*d.s); break;
    }
}

// Reads a row under key (its own key when null) with the typed reader of its type.
template <class Rec>
bool ReadFieldJson(const FieldDef<Rec> &d, const QJsonObject &obj, Rec &r, const QString &key)
{
    if (d.Has(Field_Words)) {
        QString word;
        return JsonReadString(obj, key, word) && SetFieldFromWord(d, r, word);
    }
    switch (d.type) {
    case FieldType::Bool: return JsonReadBool(obj, key, r.*d.b);
    case FieldType::Int: return JsonReadInt(obj, key, r.*d.i);
    case FieldType::Float: return JsonReadFloat(obj, key, r.*d.f);
    case FieldType::String: return JsonReadString(obj, key, r.*d.s);
    }
    return false;
}

// Reads a row under its own key; a Field_Fallback row that is not read takes its fallback.
template <class Rec>
bool ReadFieldJson(const FieldDef<Rec> &d, const QJsonObject &obj, Rec &r)
{
    if (ReadFieldJson(d, obj, r, QString::fromLatin1(d.key)))
        return true;
    if (d.Has(Field_Fallback)) {
        switch (d.type) {
        case FieldType::Bool: r.*d.b = d.fallback != 0.0; break;
        case FieldType::Int: r.*d.i = int(d.fallback); break;
        case FieldType::Float: r.*d.f = float(d.fallback); break;
        case FieldType::String: break;
        }
    }
    return false;
}

// XML value element of a row; floats with six significant digits.
template <class Rec>
void WriteFieldXml(const FieldDef<Rec> &d, const Rec &r, QXmlStreamWriter &writer)
{
    const QString key = QString::fromLatin1(d.key);
    if (d.Has(Field_Words)) {
        const QString word = FieldWord(d, r);
        if (!word.isEmpty())
            XmlWriteValue(writer, key, word);
        return;
    }
    switch (d.type) {
    case FieldType::Bool: XmlWriteValueBool(writer, key, r.*d.b); break;
    case FieldType::Int: XmlWriteValueInt(writer, key, r.*d.i); break;
    case FieldType::Float: XmlWriteValueFloat(writer, key, r.*d.f); break;
    case FieldType::String: XmlWriteValue(writer, key, r.*d.s); break;
    }
}

// Reads the value element the reader is on into a row.
template <class Rec>
bool ReadFieldXml(const FieldDef<Rec> &d, const QXmlStreamReader &reader, Rec &r)
{
    if (d.Has(Field_Words)) {
        QString word;
        return XmlReadValueString(reader, word) && SetFieldFromWord(d, r, word);
    }
    switch (d.type) {
    case FieldType::Bool: return XmlReadValueBool(reader, r.*d.b);
    case FieldType::Int: return XmlReadValueInt(reader, r.*d.i);
    case FieldType::Float: return XmlReadValueFloat(reader, r.*d.f);
    case FieldType::String: return XmlReadValueString(reader, r.*d.s);
    }
    return false;
}

// A row's value as a variant: bool, int, float widened to double, or string.
template <class Rec>
QVariant FieldValue(const FieldDef<Rec> &d, const Rec &r)
{
    switch (d.type) {
    case FieldType::Bool: return QVariant(r.*d.b);
    case FieldType::Int: return QVariant(r.*d.i);
    case FieldType::Float: return QVariant(double(r.*d.f));
    case FieldType::String: return QVariant(r.*d.s);
    }
    return QVariant();
}

// Sets a row from a variant; numbers for an integer row are truncated toward zero and
// clamped. False, changing nothing, for a value that does not convert.
template <class Rec>
bool SetFieldValue(const FieldDef<Rec> &d, Rec &r, const QVariant &value)
{
    bool ok = false;
    switch (d.type) {
    case FieldType::Bool:
        if (!value.canConvert<bool>())
            return false;
        r.*d.b = value.toBool();
        return true;
    case FieldType::Int: {
        const double v = value.toDouble(&ok);
        if (!ok || std::isnan(v))
            return false;
        const double lo = double(std::numeric_limits<int>::min());
        const double hi = double(std::numeric_limits<int>::max());
        r.*d.i = int(std::trunc(std::min(std::max(v, lo), hi)));
        return true;
    }
    case FieldType::Float: {
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(float(v)))
            return false;
        r.*d.f = float(v);
        return true;
    }
    case FieldType::String:
        if (!value.canConvert<QString>())
            return false;
        r.*d.s = value.toString();
        return true;
    }
    return false;
}
