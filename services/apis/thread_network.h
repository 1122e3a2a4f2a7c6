#pragma once

class QNetworkAccessManager;

// A new network manager for the calling thread that keeps no cookies. It goes with the
// application when made on the application's thread, on any other thread when that thread
// finishes (closeNetwork).
QNetworkAccessManager *newThreadNetwork();

// Deletes the manager's replies, then the manager (its destructor waits at most 5 s for Qt's HTTP
// thread to end).
void closeNetwork(QNetworkAccessManager *manager);

// Closes manager (made on the application's thread) as the application ends, while it is still
// there: once it is gone Qt delivers no event, and the HTTP thread's last deletions are lost.
void closeWithTheApplication(QNetworkAccessManager *manager);
