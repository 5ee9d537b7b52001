#pragma once

#include <QString>

// A start that cannot go on, said in a window as well as on the terminal: a user who starts the
// client from the desktop sees no terminal. The window shows the alert alone; the call returns
// once the user has read it (its button, or the window closed) or the loop is ended otherwise.
class QXRefusalWindow {
public:
    static inline const QString kDiskFullTitle = QStringLiteral("Brak miejsca na dysku");
    // %1: the data root.
    static inline const QString kDiskFullMessage = QStringLiteral(
        "QX nie może się uruchomić: na dysku, na którym trzyma swoje dane (%1), nie ma wolnego miejsca. "
        "Zwolnij trochę miejsca i uruchom QX ponownie.");

    static void showAndWait(const QString& title, const QString& message);
};
