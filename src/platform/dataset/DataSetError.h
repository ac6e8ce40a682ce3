#pragma once

#include <QString>

#include <stdexcept>

namespace ds {

// A misuse of a dataset or field (wrong state, unknown field, a write the table refuses).
// The message is meant for the user's error box.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A text or value that a field cannot take, e.g. "'abc' geçerli bir sayı değil".
class ConversionError : public DataSetError {
public:
    using DataSetError::DataSetError;
};

} // namespace ds
