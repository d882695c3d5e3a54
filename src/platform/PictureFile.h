// Reading a picture file whole, without ever blocking on something that isn't a file.
#pragma once

#include <string>

#include <QByteArray>
#include <QString>

struct TFileBytes {
    QByteArray bytes;
    std::string problem; // empty when `bytes` is the whole file, else why not, e.g. "it is a folder, not a file"
};

// Reads the regular file `fileName` (a symbolic link to one will do) of at
// most `maxBytes`. Anything else is refused before it is opened: a named pipe
// would block the program until a writer came, a device would never end.
TFileBytes ReadRegularFile(const QString& fileName, qint64 maxBytes);
