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
    // An error of the named query: the message starts with its name and ": ".
    static EDatabaseError ofQuery(const QString& query, const QString& message, QByteArray sqlState = {})
    {
        EDatabaseError error(query + QStringLiteral(": ") + message, std::move(sqlState));
        error.queryName_ = query;
        return error;
    }
    // The server's SQLSTATE when the server refused a statement; empty otherwise.
    const QByteArray& sqlState() const { return sqlState_; }
    // The query that the message names first; empty when it names none.
    const QString& queryName() const { return queryName_; }

private:
    QByteArray sqlState_;
    QString queryName_;
};
