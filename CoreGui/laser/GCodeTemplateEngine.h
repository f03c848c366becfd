#pragma once

#include <QByteArray>
#include <QChar>
#include <QMap>
#include <QPair>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

// One token of a parsed template.
struct TemplatePart
{
    bool optional = false;
    bool variable = false;
    bool mode = false;
    bool lineFilter = false;
    bool lineBreak = false;
    bool comment = false;
    qint32 line = 0;
    qint32 modeKind = 0; // 0 relative, 1 absolute, 2 restore
    QString variableName;
    qint32 variableId = 15;
    QString outputText; // "%1" stands for the value or the mode word
    int rawByte = -1;   // a "\xNN" entry: the byte itself, written as it stands
    // The output text as UTF-8 before and after its "%1" (all of it in head without one).
    QByteArray head, tail;
};

struct GCodeBlock
{
    QVector<TemplatePart> parts;
    QString text;
    QString defaultText;
    bool valid = false;
    QString error;
};

struct TemplateVar
{
    float value = 0.0f;
    bool set = false;
    float forcedValue = 0.0f;
    bool forced = false;
    float lastValue = 0.0f;
    bool lastValid = false;
};

// The modal state of one writer: what each variable holds and what was last written.
struct TemplateVarSet
{
    enum { X = 0, Y, Z, Rotary, XProbe, YProbe, ZProbe, Speed, Power, Dwell, Tool, Mode, Freq, QPulse, Count };
    TemplateVar vars[Count];

    void Set(int id, float v) { vars[id].value = v; vars[id].set = true; }
    void Force(int id, float v) { vars[id].forcedValue = v; vars[id].forced = true; }
};

void ResetTemplateVars(TemplateVarSet &set);

// Parses the G-code blocks of a template-driven device and renders them against variable
// sets. The parsed blocks are guarded, so the GUI and a streaming thread may render while
// the GUI loads new blocks; each caller brings its own variable set.
class GCodeTemplateEngine
{
public:
    GCodeTemplateEngine();

    void InitTables();
    void SetCommentChars(QChar open, QChar close, bool suppress);
    void SetBlocks(const QMap<QString, QString> &defaults, const QMap<QString, QString> &overrides);
    GCodeBlock ParseBlock(const QString &text) const;
    bool FindBlock(const QString &name, GCodeBlock &block) const;
    bool HasBlock(const QString &name) const;
    bool Render(const QString &name, QByteArray &out, TemplateVarSet &vars, bool forceAll) const;
    bool RenderBlock(const GCodeBlock &block, QByteArray &out, TemplateVarSet &vars,
                     bool forceAll) const;
    float RoundValue(float value, bool power) const;
    // Appends the value's text with at most that many decimals, no trailing zeros.
    static void FormatNumber(QByteArray &out, double value, int decimals);

    QMap<QString, QString> BlockErrors() const;
    bool AllValid() const;
    QStringList BlockOrder() const { return blockOrder; }
    // Title and description of a listed block.
    QPair<QString, QString> BlockInfo(const QString &name) const { return catalogue.value(name); }

    std::atomic<int> distanceDecimals{3};
    std::atomic<int> powerDecimals{1};
    std::atomic<bool> incrementalPositions{false};

private:
    QStringList Tokenize(const QString &text) const;
    void AddToken(QVector<QPair<QString, int>> &tokens, const QString &token, bool glue,
                  int position) const;
    bool ParseToken(const QString &token, int position, const QString &text, TemplatePart &part,
                    QString &error) const;
    void AppendValue(QByteArray &out, int id, float value) const;
    bool RenderUnlocked(const GCodeBlock &block, QByteArray &out, TemplateVarSet &vars,
                        bool forceAll) const;

    mutable QReadWriteLock lock;
    QMap<QString, GCodeBlock> blocks;
    bool allValid = false;
    QMap<QString, QString> errors;
    QMap<QChar, QChar> bracketPairs;
    QMap<QString, QPair<QString, QString>> catalogue;
    QStringList blockOrder;
    QMap<QString, QString> fallbacks;
    QMap<QString, int> variableNames;
    QChar commentOpen, commentClose;
    bool customPairRegistered = false;
    bool suppressComments = false;
};
