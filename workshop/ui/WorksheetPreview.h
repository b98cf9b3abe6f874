// Print preview of a laid-out worksheet, from which the user prints or saves a PDF.
#pragma once

#include "platform/report/Layout.h"

#include <QPrintPreviewDialog>

class QAction;

namespace widgets {
class Dialogs;
}

namespace workshop {

// The PDF's file dialog and a failed save's message go through `dialogs`.
class WorksheetPreview : public QPrintPreviewDialog {
    Q_OBJECT
  public:
    WorksheetPreview(report::Layout layout, const QString& auftragnr, widgets::Dialogs& dialogs,
                     QWidget* parent = nullptr);

    const report::Layout& layout() const { return m_layout; }
    QAction* pdfAction() const { return m_pdfAction; }

    // Writes the worksheet to the file; a failure is shown to the user and reported.
    bool savePdf(const QString& path);

  private:
    void askAndSavePdf(); // the toolbar button: a save dialog, then save_pdf

    report::Layout m_layout;
    QString m_auftragnr;
    widgets::Dialogs& m_dialogs;
    QAction* m_pdfAction = nullptr;
};

} // namespace workshop
