#pragma once
// The German caption of a published property where a message or a list names the field to
// the user (an input error, a row of the import's conflict dialog). Property names are the
// exchange and report names and stay as they are; those that read as German words are their
// own caption, the others ("Strasse", "EMail", "PreislisteOID", "KK_Inhaber") have theirs
// here, once for every class: a name means the same field in each class that publishes it.
#include <QString>

/// The caption of the property name; the name itself when it reads as a caption already.
QString Feldbezeichnung(const QString &property);
