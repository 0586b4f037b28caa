/*
 * Holds a named statement's settings. Each Param is owned here, and addParam's reference stays
 * valid as more are added.
 */
#include "db/Command.h"

PgCommand::PgCommand(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

Param& PgCommand::addParam(const QString& name, DataType type, ParamDirection direction)
{
    params_.push_back(std::make_unique<Param>(name, type, direction));
    return *params_.back();
}
