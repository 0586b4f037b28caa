#pragma once
#include <QModelIndex>
#include <QString>

class DataGrid;
class QLineEdit;

// Drives a data grid with keys, as a user does.
class GridDriver {
public:
    explicit GridDriver(DataGrid* grid) : grid_(grid) {}

    QModelIndex cell(int row, int column) const;
    int rowOf(int column, const QString& text) const;  // the first display row showing that text
    // Focuses the cell, opens its editor with F2 and replaces the text by typing it.
    QLineEdit* type(int row, int column, const QString& text);
    // Focuses the cell and types over its value: the first key opens the editor.
    QLineEdit* overtype(int row, int column, const QString& text);
    // The focused row's indicator, Post, Cancel and Edit, as "editing Post Cancel" or
    // "focused Edit": what tells the user whether the row is in editing.
    QString editingLook() const;
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void focus(int row, int column);

private:
    DataGrid* grid_;
};
