#pragma once

// Price-update list and the price update of products. A member object of every product
// object; it shares nothing with the product object that holds it. A new one holds an empty
// list in the first mode.
class Cls_Product_Price
{
public:
    int Count() const { return m_count; }
    int Mode() const { return m_mode; }

private:
    int m_count = 0;
    int m_mode = 1;
};
