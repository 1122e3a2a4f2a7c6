#pragma once

class QNetworkAccessManager;

// A new network manager for the calling thread that keeps no cookies. The application owns it
// when made on the application's thread; on any other thread it goes when that thread finishes.
QNetworkAccessManager *newThreadNetwork();
