#include "kernel/kernutil/law/law_polynomial.h"

#include "kernel/kernutil/law/law.h"

law_polynomial::law_polynomial()
    : degree_(0), term_count_(0), coefficients_(nullptr), powers_(nullptr), variable_(nullptr) {}

law_polynomial::law_polynomial(law *var, double coefficient, int power)
    : degree_(power), term_count_(1), coefficients_(new double[1]), powers_(new int[1]),
      variable_(var) {
    coefficients_[0] = coefficient;
    powers_[0] = power;
    if (variable_)
        variable_->add();
}

law_polynomial::law_polynomial(law_polynomial const &o)
    : degree_(o.degree_), term_count_(o.term_count_), coefficients_(nullptr), powers_(nullptr),
      variable_(o.variable_) {
    if (term_count_ > 0) {
        coefficients_ = new double[term_count_];
        powers_ = new int[term_count_];
        for (int i = 0; i < term_count_; ++i) {
            coefficients_[i] = o.coefficients_[i];
            powers_[i] = o.powers_[i];
        }
    }
    if (variable_)
        variable_->add();
}

law_polynomial &law_polynomial::operator=(law_polynomial const &o) {
    if (this != &o) {
        law_polynomial copy(o);
        double *c = coefficients_;
        int *p = powers_;
        law *v = variable_;
        coefficients_ = copy.coefficients_;
        powers_ = copy.powers_;
        variable_ = copy.variable_;
        degree_ = copy.degree_;
        term_count_ = copy.term_count_;
        copy.coefficients_ = c;
        copy.powers_ = p;
        copy.variable_ = v;
    }
    return *this;
}

law_polynomial::~law_polynomial() {
    delete[] coefficients_;
    delete[] powers_;
    if (variable_)
        variable_->remove();
}

double law_polynomial::coefficent(int power) const {
    for (int i = 0; i < term_count_; ++i)
        if (powers_[i] == power)
            return coefficients_[i];
    return 0.0;
}

law *law_polynomial::in() const {
    if (variable_)
        variable_->add();
    return variable_;
}
