#pragma once
#include <QString>
#include <QXmlStreamReader>

namespace clb::store {

// Files from outside may carry a document type declaration whose entities
// would be expanded or fetched: such a file is refused when its DTD is met,
// before any entity is used. True (with the Italian reason) for a token that
// stops the reading.
inline bool refusedXmlToken(QXmlStreamReader::TokenType token, QString* error)
{
    if (token == QXmlStreamReader::DTD) {
        *error = QStringLiteral("il file contiene una dichiarazione DTD, non ammessa");
        return true;
    }
    if (token == QXmlStreamReader::EntityReference) {
        *error = QStringLiteral("il file usa entità non ammesse");
        return true;
    }
    return false;
}

} // namespace clb::store
