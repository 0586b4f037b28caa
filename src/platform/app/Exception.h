#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

// Every error the program raises carries a message meant for the user; the default
// error display shows it (see ErrorDisplay.h).
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// Errors of connections, queries and fields.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(QString message, QByteArray sqlState = {})
        : Exception(std::move(message)), sqlState_(std::move(sqlState)) {}
    // The server's SQLSTATE when the server refused a statement; empty otherwise.
    const QByteArray& sqlState() const { return sqlState_; }

private:
    QByteArray sqlState_;
};
