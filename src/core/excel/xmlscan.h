#pragma once
// A small pull reader of the XML a workbook's parts hold, fed as a part
// inflates. The parts are machine-written and large; a general XML reader
// spends most of a read on them, so this one reads bytes as they come: tags,
// text, comments, CDATA and the five named and numeric entities, element
// names by their local part. A document type, an unknown entity, a tag left
// open, an end that does not match its start or elements nested hundreds
// deep is no workbook part. No token is held past a ceiling, so memory stays
// flat whatever a part holds.
#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QIODevice;

namespace vimbo::excel {

class XmlScan {
  public:
    enum class Token { Start, End, Text, Done };
    enum class Fault { None, Malformed, TokenTooLong };

    XmlScan(QIODevice& in, qint64 longestToken);

    // The next token; Done at the end of the part or at a fault. An empty
    // element (<a/>) is a Start followed by its End.
    Token next();
    Fault fault() const { return fault_; }

    // Start and End: whether the element's local name ("c" of "x:c") is local.
    bool is(const char* local) const;
    // Start: the value of the attribute of this local name; nullopt when absent.
    std::optional<QString> attribute(const char* local) const;
    // Start: appends the text inside the element up to its end, the text of
    // child elements included, to out; the reader stands on the End
    // afterwards. False when out would grow past `most` characters: what
    // follows is passed over, not held.
    bool readText(QString& out, qsizetype most);
    // Start: skips to the element's end.
    void skip();
    // Text: the text, entities decoded.
    QString text() const;

  private:
    bool fill();  // false at the end of the input
    bool findTagEnd(qsizetype from, qsizetype& end);
    bool findSequence(const char* seq, qsizetype from, qsizetype& at);
    bool fail(Fault f);
    QString decode(const char* p, qsizetype n) const;

    QIODevice& in_;
    qint64 longest_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    Fault fault_ = Fault::None;
    Token token_ = Token::Done;
    // The current token's bytes: a tag's inside (name and attributes), or text.
    qsizetype tokenAt_ = 0, tokenLen_ = 0;
    bool cdata_ = false;
    // Names are short: held without an allocation of their own.
    std::string nameOf_;             // the current element's qualified name
    std::vector<std::string> open_;  // the elements open, outermost first
    bool pendingEnd_ = false;     // after an empty element's Start
    bool rootSeen_ = false;
    mutable QByteArray scratch_;
};

}  // namespace vimbo::excel
