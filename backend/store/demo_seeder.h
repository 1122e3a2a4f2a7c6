#pragma once

#include <QString>

namespace backend {

class BackendServer;

// Fills a demo shop: owner, an employee, about 200 products, clients and suppliers, and four
// weeks of sales, purchases, returns, salaries and attendance. Runs once per data file.
class DemoSeeder
{
public:
    // A documented demo value, printed at start with --seed-demo; not a secret of the server.
    static constexpr char16_t demoPassword[] = u"demo-shop-2025";
    static constexpr char16_t ownerEmail[] = u"owner@demo.shop";
    static constexpr char16_t employeeEmail[] = u"cashier@demo.shop";

    explicit DemoSeeder(BackendServer &server)
        : m_server(server)
    { }

    // Gives false when the store failed; an already seeded file is left as it is.
    bool seed(QString *error);

private:
    BackendServer &m_server;
};

} // namespace backend
