#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace ds {

class DataSet;

enum class FieldType { Unknown, String, Integer, LargeInt, Float, Boolean, Date, Time, DateTime, Blob };

// One column of a dataset, read and written on the dataset's current row. A field belongs to its
// dataset and lives as long as it does; a reopen keeps the same Field for a column of the same
// name, so editors and the data module may hold on to the pointer.
//
// Values: NULL is an invalid QVariant; integers are int (qlonglong for LargeInt), floats double,
// text QString, dates QDate, times QTime, timestamps QDateTime, booleans bool.
//
// Text forms:
//  - asString / setAsString: the plain form values are copied through between fields. Floats
//    are written in the C locale with up to 15 significant digits ("1234.5"); reading also takes
//    the Turkish form ("1234,5", "1.234,5"). Dates "13.12.2026". Empty text is NULL.
//  - displayText: with the display format, for lists and labels ("1.234,50"); empty for NULL.
//  - editText / setEditText: what an editor shows and takes: Turkish, no grouping ("1234,5");
//    typed grouping reads as grouping ("1.500" is 1500, see parseTypedFloatText).
// Text longer than a string field's width is refused (ConversionError), never cut.
class Field {
public:
    Field(DataSet &dataSet, const QString &name);
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    DataSet &dataSet() const { return m_ds; }
    const QString &fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    bool isNumeric() const;
    // Characters for string fields; 0 when unknown.
    int size() const { return m_size; }
    // The column is NOT NULL.
    bool required() const { return m_required; }
    // Position among the dataset's fields (-1 when the last open had no such column).
    int index() const { return m_index; }
    // The table and column the value comes from, as the statement reports them.
    const QString &origin() const { return m_originField; }
    const QString &originTable() const { return m_originTable; }

    // A hint for grids and editors: they do not let the user change the field. Code may.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);

    // The current row's value (NULL when the dataset is closed or has no row).
    QVariant value() const;
    bool isNull() const { return !value().isValid(); }
    // Writes need the dataset in Edit or Insert state.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }

    QString asString() const { return textOf(value()); }
    void setAsString(const QString &text);
    int asInteger() const;
    void setAsInteger(int value) { setValue(value); }
    qint64 asLargeInt() const;
    double asFloat() const;
    void setAsFloat(double value) { setValue(value); }
    QDate asDate() const;
    void setAsDate(const QDate &value) { setValue(value.isValid() ? QVariant(value) : QVariant()); }
    QTime asTime() const;
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &value) { setValue(value.isValid() ? QVariant(value) : QVariant()); }
    bool asBoolean() const;
    void setAsBoolean(bool value) { setValue(value); }

    QString displayText() const { return displayTextOf(value()); }
    QString editText() const { return editTextOf(value()); }
    void setEditText(const QString &text);

    // The same text forms for any value of this field, e.g. a grid row that is not current.
    QString textOf(const QVariant &value) const;
    QString displayTextOf(const QVariant &value) const;
    QString editTextOf(const QVariant &value) const;

    // What a value becomes when stored in this field: converted to the field's type, text cut
    // to the width. Throws ConversionError for a value the field cannot take.
    QVariant convert(const QVariant &value) const;
    QVariant fromText(const QString &text) const;

private:
    friend class DataSet;
    [[noreturn]] void conversionFailed(const QString &text) const;

    DataSet &m_ds;
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    int m_size = 0;
    bool m_required = false;
    bool m_readOnly = false;
    int m_index = -1;
    QString m_originField;
    QString m_originTable;
    QString m_displayFormat;
};

} // namespace ds
