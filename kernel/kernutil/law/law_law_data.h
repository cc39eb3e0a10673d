#pragma once
// law_law_data: a law handed to another law whole, as an item. Its text is the held law's own.

#include "kernel/kernutil/law/law_data.h"

class law;

class law_law_data : public law_data {
    law *law_;

protected:
    ~law_law_data() override;

public:
    explicit law_law_data(law *l);  // one use of l held
    law *data_law() const { return law_; }

    void save() override;  // writes nothing: the law travels as text
    char const *symbol(int form) override;
    char *string(int form) override;
};
