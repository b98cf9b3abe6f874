// The STEP side of the import: the file looked at, the reading process's answer judged.
#include "exchange/StepTube.h"

#include "exchange/StepFaces.h"
#include "exchange/StepScan.h"

#include <QFileInfo>

namespace exchange {

namespace {

QString unreadable() {
    return QStringLiteral("Die Datei ist kein lesbares STEP-Modell (kein STEP-Format oder "
                          "unvollständig).");
}

} // namespace

QString fileProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("Die Datei lässt sich nicht öffnen.");
    if (info.size() == 0) return QStringLiteral("Die Datei ist leer.");
    return {};
}

TubeImport tubeFromRead(const IsolatedRead& read) {
    if (read.end == ChildEnd::TimedOut)
        return {{},
                QStringLiteral("Das Lesen der Datei dauerte länger als %1 Sekunden und wurde "
                               "abgebrochen.")
                    .arg(kReadTimeoutMs / 1000)};
    if (read.end == ChildEnd::NoModule) return {{}, read.problem};
    if (read.end == ChildEnd::Failed || !read.faces.readable) return {{}, unreadable()};
    const ModelFaces& faces = read.faces;
    if (faces.other > 0)
        return {{},
                QStringLiteral("Das Modell enthält %1 Fläche(n), die weder Zylinder noch "
                               "Torus noch Ebene sind und auch nicht als gerades Rohrstück "
                               "oder Bogen erkannt werden; gelesen werden nur Rohre aus "
                               "geraden Stücken und Kreisbögen.")
                    .arg(faces.other)};
    return assembleTube(faces.straights, faces.bends);
}

TubeImport importStepTube(const QString& path) {
    const QString problem = fileProblem(path);
    if (!problem.isEmpty()) return {{}, problem};
    // A large model that names no tube surface at all is refused after a look at its text.
    const QString noTube = refusedByScan(path);
    if (!noTube.isEmpty()) return {{}, noTube};
    // A damaged file can crash the library or keep it busy: it reads in a child process.
    return tubeFromRead(readFacesIsolated(path.toStdString(), kReadTimeoutMs));
}

} // namespace exchange
