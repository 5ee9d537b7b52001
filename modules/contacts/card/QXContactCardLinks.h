#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// A link found in a status description: the text as written and the address it opens.
struct QXContactCardLink {
    QString text;
    QUrl url;
};

// The links of a description, in order: http and https addresses, "www." names (opened over
// http) and e-mail addresses (opened as mailto). Nothing else is offered.
QList<QXContactCardLink> qxContactCardLinksInText(const QString& text);

// The address the web row opens: the value as it is when it already names http or https, else
// "http://" before it; empty when no address can be made of it.
QUrl qxContactCardWebURL(const QString& value);
