/*
 * Builds the base link without a QObject parent; destruction is defaulted.
 */
#include "CoreGui/laser/Connection.h"

Connection::Connection() : QObject(nullptr) {}

Connection::~Connection() = default;
