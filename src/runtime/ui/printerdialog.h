#pragma once
// The printer dialog behind "Drucker einrichten" and the print options'
// "Select A Printer". It offers what a report keeps of it and nothing else:
// the printer reports print on, chosen among the system's printers and the
// PDF printer, and the PDF printer's file. Copies and collation belong to
// the print options; a page range to the preview.

#include <QDialog>

#include <string>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace runtime::ui {

class PrinterDialog : public QDialog {
    Q_OBJECT

public:
    // `current` is preselected (the first printer when it is none of them);
    // `pdfFile` is proposed for the PDF printer.
    PrinterDialog(const QString& title, const QString& current, const QString& pdfFile, QWidget* parent);

    // The printer chosen, and for the PDF printer the file as typed or chosen.
    QString printer() const;
    QString pdfFile() const;
    bool pdfChosen() const;

private:
    void showChoice();
    void chooseFile();

    QComboBox* printers_;
    QLineEdit* file_;
    QToolButton* browse_;
    QPushButton* confirm_;
    QDialogButtonBox* buttons_;
};

} // namespace runtime::ui
