// "Messung vergleichen": a measured part's bends beside the job's, good ones green, others red.
#pragma once

#include "bend/MeasuredPart.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace widgets {
class NumberFields;
}

namespace workshop {

// Lists, per row of the job, the design's and the measured feed, twist and bend angle with the
// differences; a measured value and its difference within the tolerances (two fields, taken at
// once as they are typed) in green, outside in red. "Korrektur übernehmen" asks for the
// corrections once per measurement; "Bericht speichern..." for the report.
class Messung : public QWidget {
    Q_OBJECT
  public:
    explicit Messung(QWidget* parent = nullptr);
    ~Messung() override;

    // A new measurement: its rows shown, "Korrektur übernehmen" offered again.
    void showComparison(const bend::PartComparison& comparison, const QString& source);
    const bend::PartComparison& comparison() const { return m_comparison; }
    QString source() const { return m_source; }
    // The tolerances as the fields hold them; none while a field holds no number (its line
    // under the grid says which) or a tolerance below 0.
    std::optional<bend::Tolerances> tolerances() const;
    // After "Korrektur übernehmen" was done: the line says so and the button rests until the
    // next measurement, so that one part is never counted twice.
    void correctionTaken(const QString& what);
    // The correction of this comparison taken back (Strg+Z): offered again; done again (Strg+Y):
    // resting as after "Korrektur übernehmen".
    void correctionTakenBack();
    void correctionRedone();
    // Which measurement the window shows: a new one each showComparison.
    int comparisonId() const { return m_comparisonId; }

    QTableWidget* grid() const { return m_grid; }
    QLineEdit* feedTolerance() const { return m_feedTolerance; }
    QLineEdit* angleTolerance() const { return m_angleTolerance; }
    QPushButton* correctionButton() const { return m_correction; }
    QPushButton* reportButton() const { return m_report; }
    QLabel* verdict() const { return m_verdict; }

  signals:
    void correctionWanted(); // "Korrektur übernehmen"
    void reportWanted();     // "Bericht speichern..."

  private:
    void fill();

    bend::PartComparison m_comparison;
    QString m_source;
    QString m_taken;     // what the last "Korrektur übernehmen" stored, told under the verdict
    QString m_takenText; // the same, kept while it is taken back
    int m_comparisonId = 0;
    QLabel* m_sourceLine = nullptr;
    QLineEdit* m_feedTolerance = nullptr;
    QLineEdit* m_angleTolerance = nullptr;
    QTableWidget* m_grid = nullptr;
    QLabel* m_verdict = nullptr;
    QLabel* m_fieldStatus = nullptr;
    QPushButton* m_correction = nullptr;
    QPushButton* m_report = nullptr;
    widgets::NumberFields* m_numberFields = nullptr;
};

} // namespace workshop
