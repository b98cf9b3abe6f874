// Print preview of the worksheet with an extra toolbar button for PDF export.
#include "workshop/ui/WorksheetPreview.h"

#include "platform/ProgramTitle.h"
#include "platform/report/Painter.h"
#include "platform/widgets/Dialogs.h"
#include "workshop/Worksheet.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QToolBar>

namespace workshop {

// Shows a finished worksheet layout in Qt's print preview and can write the same layout to a PDF.
// Each paintRequested signal paints m_layout again, and savePdf() uses that member too, so screen,
// printer and file share one source. The dialogs object is held by reference and must outlive the
// window.
WorksheetPreview::WorksheetPreview(report::Layout layout, const QString& auftragnr,
                                   widgets::Dialogs& dialogs, QWidget* parent)
    : QPrintPreviewDialog(parent), m_layout(std::move(layout)), m_auftragnr(auftragnr),
      m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Arbeitsblatt - Druckvorschau"));
    // The layout is measured at this resolution; printing at it keeps every line in place.
    printer()->setResolution(1200);
    printer()->setFullPage(true);
    // Drops four characters, the length of ".pdf", so the suggested name must have at least that
    // many.
    printer()->setDocName(suggestedPdfName(m_auftragnr).chopped(4));
    report::preparePages(*printer(), m_layout);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { report::paint(m_layout, *target); });

    m_pdfAction = new QAction(QStringLiteral("Als PDF speichern \u2026"), this);
    m_pdfAction->setObjectName(QStringLiteral("savePdf"));
    m_pdfAction->setToolTip(QStringLiteral("Arbeitsblatt als PDF-Datei speichern"));
    connect(m_pdfAction, &QAction::triggered, this, &WorksheetPreview::askAndSavePdf);
    // The base class has built its toolbar by now. Without one the action still belongs to the
    // dialog but gets no button.
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(m_pdfAction);
    } else {
        addAction(m_pdfAction);
    }
    resize(900, 1000);
}

bool WorksheetPreview::savePdf(const QString& path) {
    QString why;
    if (report::writePdf(m_layout, path, QStringLiteral("Arbeitsblatt ") + m_auftragnr, why))
        return true;
    // Both values go into one arg() call, so a "%2" inside the path is not taken for the
    // placeholder of the reason.
    m_dialogs.tell(this, kProgramTitle,
                   QStringLiteral("Das Arbeitsblatt konnte nicht gespeichert werden:\n%1\n%2")
                       .arg(QDir::toNativeSeparators(path), why),
                   widgets::MessageIcon::Warning);
    return false;
}

void WorksheetPreview::askAndSavePdf() {
    const QString suggested = QDir::current().filePath(suggestedPdfName(m_auftragnr));
    QString path = m_dialogs.saveFileName(this, QStringLiteral("Arbeitsblatt als PDF speichern"),
                                          suggested, QStringLiteral("PDF-Dateien (*.pdf)"),
                                          widgets::Overwrite::Ask, widgets::FileDialogLook::QtOwn);
    if (path.isEmpty()) return; // cancelled
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QLatin1String(".pdf");
    // The result can be dropped because savePdf() has already told the user of a failure.
    savePdf(path);
}

} // namespace workshop
