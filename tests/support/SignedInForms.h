#pragma once
#include "support/MessageCapture.h"
#include "support/TempHome.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The program's forms in a temporary home, as after a sign-in to a company database of
// the sandbox, with the seams recording what would need a person or another program:
// messages shown and questions asked (MessageCapture), files handed to their program, and
// the save dialog answered with `saveAnswer` (nullopt: cancel).
class SignedInForms : public MessageCapture {
public:
    explicit SignedInForms(const QString& companyDatabase);
    ~SignedInForms();

    QStringList opened;              // paths handed to their associated program
    QStringList proposed;            // file names the save dialog proposed
    QStringList filters;
    std::optional<QString> saveAnswer;

    QString documents() const;       // the documents folder of the temporary home

private:
    std::unique_ptr<TempHome> home_;
};
