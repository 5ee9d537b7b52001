#pragma once

#include <QString>

#include <functional>

// Registers the image subsystem with the kit at start-up: the shared image controller (with
// where avatars are downloaded from, read anew for every avatar URL), the maker of the
// application delegate's image fetcher, and the maker of the application's avatar manager (the
// application delegate hands it every current context).
void qxRegisterImageServices(std::function<QString()> avatarsDownloadServer);
