#pragma once

class QNetworkAccessManager;

// A new network manager for the calling thread that keeps no cookies. It goes with the
// application when made on the application's thread, on any other thread when that thread
// finishes (closeNetwork).
QNetworkAccessManager *newThreadNetwork();

// Deletes the manager's replies, lets Qt's HTTP thread free what they used, then
// deletes the manager.
void closeNetwork(QNetworkAccessManager *manager);

// Closes manager (made on the application's thread) as the application ends, before its children go.
void closeWithTheApplication(QNetworkAccessManager *manager);
