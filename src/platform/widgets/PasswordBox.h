#pragma once

class QLineEdit;

// Makes the box a password box that shows one "*" for each character typed.
void showAsAsterisks(QLineEdit* box);
