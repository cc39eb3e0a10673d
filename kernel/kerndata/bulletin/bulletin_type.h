#pragma once
// What a bulletin records, from which of its entities are set.

enum BULLETIN_TYPE {
    NO_BULLETIN = 0,      // neither (or no bulletin)
    CREATE_BULLETIN = 1,  // new entity only
    CHANGE_BULLETIN = 2,  // both
    DELETE_BULLETIN = 3,  // old entity only
};
