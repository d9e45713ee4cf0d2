#pragma once
// A business registration number as users type it and databases keep it,
// parsed once where it comes in. Two written forms count for each kind: a
// business number "105-81-12345" or "1058112345", a resident number
// "800101-1234567" or "8001011234567" (blanks around it aside). Anything
// else (blanks or other separators between the digits, hyphens elsewhere, a
// wrong count, letters, full-width digits) is malformed: kept as stored,
// printed as it stands, never sent. Stored values are never rewritten.
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vimbo {

class BusinessNumber {
  public:
    enum class Kind { Empty, Business, Resident, Malformed };

    BusinessNumber() = default;
    explicit BusinessNumber(const QString& text);

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isBusiness() const { return kind_ == Kind::Business; }
    bool isResident() const { return kind_ == Kind::Resident; }
    bool isMalformed() const { return kind_ == Kind::Malformed; }
    bool isWellFormed() const { return isBusiness() || isResident(); }

    // The text as it was given.
    const QString& stored() const { return stored_; }
    // The ten or thirteen digits of a well-formed number, which is also how the
    // tax agent takes it (own and buyer number, the state queries); empty
    // otherwise.
    const QString& digits() const { return digits_; }
    // "105-81-12345", "800101-1234567"; an empty or malformed number as stored.
    QString printed() const;
    // BusinessTypeCode of the e-invoice document: "01" for a business
    // number, "02" for a resident number, empty otherwise.
    QString typeCode() const;
    // The texts a well-formed number may be stored as (with hyphens, digits
    // alone), to find it by its digits with an index; empty otherwise.
    QStringList storedForms() const;

  private:
    QString stored_;
    QString digits_;
    Kind kind_ = Kind::Empty;
};

// Columns that hold a business (or resident) number: lists and data-bound
// labels show them printed(), whatever form they are stored in.
bool isBusinessNumberColumn(const QString& column);

// A condition that finds a typed number in column whichever way it was
// stored: "(column = ? OR column = ?)" over storedForms() of a well-formed
// number, "(column = ?)" over the trimmed text of any other; the values are
// appended to params. Plain equalities, so an index on the column serves.
QString businessNumberCondition(const QString& column, const QString& text, QVariantList& params);

// Whether two texts are the same number: the same digits when both are well
// formed, else the same text (blanks around it aside).
bool sameBusinessNumber(const QString& a, const QString& b);

// What follows the place or field in a refusal, quoting the text.
QString businessNumberRefusal(const QString& text);
// Throws Error naming the field unless the text is empty or well formed.
void requireBusinessNumber(const QString& text, const QString& field);

}  // namespace vimbo
