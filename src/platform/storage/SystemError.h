#pragma once
#include <QString>

// The system's description of an errno value ("No such file or directory").
QString systemErrorText(int errorCode);
