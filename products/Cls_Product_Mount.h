#pragma once

// Mount costs and the bill-of-materials snapshot of a product. A member object of every product object; it shares
// nothing with the product object that holds it.
class Cls_Product_Mount
{
};
