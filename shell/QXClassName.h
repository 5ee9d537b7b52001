#pragma once

#include <QString>

// Gives a module controller or module screen class the name its scheme or path component is
// read from: put it first in the class body.
//     class QXLifeViewControllerEvent : public QXModuleViewController {
//         QX_CLASS_NAME("QXLifeViewControllerEvent")
//     public: ...
#define QX_CLASS_NAME(name)                                         \
public:                                                             \
    static inline const QString kClassName = QStringLiteral(name);  \
    QString className() const override { return kClassName; }      \
                                                                    \
private:
