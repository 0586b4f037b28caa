#pragma once
#include "support/TempHome.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The program's forms in a temporary home, as after a sign-in to a company database of
// the sandbox, with the seams recording what would need a person or another program:
// messages shown, files handed to their program, and the save dialog answered with
// `saveAnswer` (nullopt: cancel).
class SignedInForms {
public:
    explicit SignedInForms(const QString& companyDatabase);
    ~SignedInForms();

    QStringList messages;
    QStringList questions;           // confirmations asked; answered with confirmAnswer
    bool confirmAnswer = true;
    QStringList opened;              // paths handed to their associated program
    QStringList proposed;            // file names the save dialog proposed
    QStringList filters;
    std::optional<QString> saveAnswer;

    QString documents() const;       // the documents folder of the temporary home

private:
    std::unique_ptr<TempHome> home_;
};
