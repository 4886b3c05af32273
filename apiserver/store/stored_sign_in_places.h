// The sign-in places kept in the database, so that they outlive restarts.
// Each pair of account and address is kept only as a keyed hash under the
// database's own key, with the time of its last sign-in: the table names no
// account and no address, and with the key alone one can only check a
// guessed pair, never list them.
#pragma once

#include <string>

#include "apiserver/signin/sign_in_places.h"
#include "apiserver/store/api_database.h"

class CStoredSignInPlaces : public CSignInPlaces {
  public:
    explicit CStoredSignInPlaces(CApiDatabase& database);

    // Reads the database's key; false (with the database's LastError)
    // when it cannot.
    bool Load();

    bool SignedInFrom(const std::string& account, const std::string& address) override;
    void Remember(const std::string& account, const std::string& address) override;

  private:
    std::string Place(const std::string& account, const std::string& address) const;

    CApiDatabase& database;
    std::string key;
};
