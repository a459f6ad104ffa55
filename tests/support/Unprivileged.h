#pragma once
// Runs a test's body as a user whom file permissions stop. As a normal user
// that is the test itself; as root (CI) it is a forked child that became
// "nobody", after the folder tree the body works in was handed to "nobody",
// so the body sees those files as its own, as a user sees theirs. The child
// prints the body's failures as usual; the test fails when the child did.

#include <QString>

#include <functional>

void runUnprivileged(const QString &tree, const std::function<void()> &body);
