#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The ini reader and writer of the whole project ("user.cfg", "CntConfig.ini", "game.ini").
//
// Text is kept as the bytes of the file (GBK), never converted. Section and key names are
// compared without regard to ASCII case; keys and values are trimmed, and a value wrapped in a
// pair of matching quotes loses them. Integers are read in decimal or in hexadecimal written
// "$1F" or "0x1F" (a sign may lead); a value that is not a number gives the default. Lines
// starting with ";" are comments. Sections keep their file order, new sections and keys are
// appended, untouched lines are written back as they were.
//
// The object works on a copy in memory: the constructor reads the file (a missing file is an
// empty one), the Write/Erase operations change the copy and UpdateFile writes it back through
// a temporary file renamed over the old one.
//
//     TIniFile ini(folder + "/user.cfg");
//     QByteArray user = ini.ReadString("userConfig", "lastuser", "");
//     ini.WriteInteger("userConfig", "LastServer", 2);
//     if (!ini.UpdateFile()) ... // "Unable to write to ..."
class TIniFile final
{
public:
    explicit TIniFile(const QString &FileName);

    const QString &FileName() const { return m_fileName; }

    QByteArray ReadString(QByteArrayView Section, QByteArrayView Ident, const QByteArray &Default) const;
    int ReadInteger(QByteArrayView Section, QByteArrayView Ident, int Default) const;
    qint64 ReadInt64(QByteArrayView Section, QByteArrayView Ident, qint64 Default) const;
    // The integer value not 0 (a non-number gives Default).
    bool ReadBool(QByteArrayView Section, QByteArrayView Ident, bool Default) const;
    // A number written with "." (a non-number gives Default).
    double ReadFloat(QByteArrayView Section, QByteArrayView Ident, double Default) const;

    void WriteString(QByteArrayView Section, QByteArrayView Ident, const QByteArray &Value);
    void WriteInteger(QByteArrayView Section, QByteArrayView Ident, qint64 Value);
    void WriteBool(QByteArrayView Section, QByteArrayView Ident, bool Value); // "1" / "0"
    void WriteFloat(QByteArrayView Section, QByteArrayView Ident, double Value);

    QByteArrayList ReadSections() const;
    QByteArrayList ReadSection(QByteArrayView Section) const;       // key names in file order
    QByteArrayList ReadSectionValues(QByteArrayView Section) const; // "key=value" lines
    bool SectionExists(QByteArrayView Section) const;
    bool ValueExists(QByteArrayView Section, QByteArrayView Ident) const;
    void EraseSection(QByteArrayView Section);
    void DeleteKey(QByteArrayView Section, QByteArrayView Ident);

    // Writes the file; False when it cannot be written (the old file then stays as it was),
    // with the system's reason in *Error when one is given.
    bool UpdateFile(QString *Error = nullptr) const;
    // The file's text as UpdateFile would write it.
    QByteArray ToText() const;
    // Replaces the contents by the given text.
    void SetText(const QByteArray &text);

    // Decimal, "$hex" or "0xhex", with an optional sign; False for anything else.
    static bool ParseInteger(QByteArrayView text, qint64 &value);

private:
    struct Line
    {
        QByteArray raw; // the line as read; empty when the entry was written here
        QByteArray key;
        QByteArray value;
        bool entry = false;
    };
    struct IniSection
    {
        QByteArray name;
        QByteArray header; // the header line as read
        std::vector<Line> lines;
    };

    const IniSection *findSection(QByteArrayView name) const;
    IniSection *findSection(QByteArrayView name);
    const Line *findEntry(QByteArrayView section, QByteArrayView key) const;

    QString m_fileName;
    std::vector<Line> m_preamble; // lines before the first section
    std::vector<IniSection> m_sections;
};
