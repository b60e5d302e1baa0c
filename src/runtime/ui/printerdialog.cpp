/*
 * A dialog that picks the printer that reports print on and, for the PDF printer, the file it
 * writes; nothing is printed here. A combo box lists runtime::report::printerChoices, a line edit
 * and browse button hold the PDF file, and the button box accepts or rejects. showChoice reruns on
 * every printer or file change and after the file dialog closes, keeping the file controls and the
 * confirm button in step with the choice. chooseFile opens a file dialog without a modal loop and
 * disables this dialog's inputs until it finishes.
 */
#include "runtime/ui/printerdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "runtime/report/printer.h"

namespace runtime::ui {

PrinterDialog::PrinterDialog(const QString& title, const QString& current, const QString& pdfFile, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    printers_ = new QComboBox(this);
    printers_->setObjectName(QStringLiteral("printers"));
    for (const std::string& name : runtime::report::printerChoices())
        printers_->addItem(QString::fromStdString(name));
    // findText gives -1 when `current` is not listed; std::max turns that into the first printer.
    printers_->setCurrentIndex(std::max(0, printers_->findText(current)));

    file_ = new QLineEdit(pdfFile, this);
    file_->setObjectName(QStringLiteral("pdfFile"));
    file_->setMinimumWidth(file_->fontMetrics().averageCharWidth() * 40);
    browse_ = new QToolButton(this);
    browse_->setObjectName(QStringLiteral("choosePdfFile"));
    browse_->setText(QStringLiteral("..."));
    browse_->setToolTip(QStringLiteral("Datei wählen"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse_);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Drucker:"), printers_);
    auto* fileLabel = new QLabel(QStringLiteral("Da&tei:"), this);
    fileLabel->setBuddy(file_);
    form->addRow(fileLabel, fileRow);

    // The button says what confirming does: the choice is taken, nothing is printed.
    buttons_ = new QDialogButtonBox(this);
    confirm_ = buttons_->addButton(QStringLiteral("&Übernehmen"), QDialogButtonBox::AcceptRole);
    confirm_->setObjectName(QStringLiteral("confirm"));
    // Default button, so Enter in the dialog confirms while it is enabled.
    confirm_->setDefault(true);
    buttons_->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(printers_, &QComboBox::currentIndexChanged, this, [this] { showChoice(); });
    connect(file_, &QLineEdit::textChanged, this, [this] { showChoice(); });
    connect(browse_, &QToolButton::clicked, this, [this] { chooseFile(); });
    // Run once here so the first enabled state fits the preselected printer and the proposed file.
    showChoice();
}

QString PrinterDialog::printer() const
{
    return printers_->currentText();
}

QString PrinterDialog::pdfFile() const
{
    // Blanks around the name are dropped, so a name of spaces alone counts as empty.
    return file_->text().trimmed();
}

bool PrinterDialog::pdfChosen() const
{
    return printer() == QString::fromUtf8(runtime::report::PdfPrinterName.data(),
                                          qsizetype(runtime::report::PdfPrinterName.size()));
}

// The file belongs to the PDF printer alone; without a name it prints nowhere.
void PrinterDialog::showChoice()
{
    file_->setEnabled(pdfChosen());
    browse_->setEnabled(pdfChosen());
    // Example: the PDF printer with an empty file disables confirm; any other printer enables it,
    // whatever the file field holds.
    confirm_->setEnabled(!pdfChosen() || !pdfFile().isEmpty());
}

// A file dialog of its own over this one, without a modal loop of its own:
// this dialog takes no input until it is answered.
void PrinterDialog::chooseFile()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("PDF-Datei wählen"), QString(), QStringLiteral("PDF (*.pdf)"));
    dialog->setWindowFlags(windowFlags());
    // Deleted on close, so no pointer to it is kept and each call builds a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    if (!pdfFile().isEmpty())
        dialog->selectFile(pdfFile());
    // Its contents, not the dialog itself: a disabled dialog would disable
    // the file dialog it carries.
    for (QWidget* input : {static_cast<QWidget*>(printers_), static_cast<QWidget*>(file_),
                           static_cast<QWidget*>(browse_), static_cast<QWidget*>(buttons_)})
        input->setEnabled(false);
    // Setting the text fires textChanged, which reruns showChoice.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { file_->setText(file); });
    // finished comes on accept and on cancel alike; file and browse are left to showChoice, which
    // enables them only while the PDF printer is chosen.
    connect(dialog, &QDialog::finished, this, [this] {
        printers_->setEnabled(true);
        buttons_->setEnabled(true);
        showChoice();
    });
    dialog->show();
}

} // namespace runtime::ui
