'use strict';
// The account a person's money is booked on. In the default currency it is the customer's own
// account (accountRef, 110300000 + the customer's id); in any other currency it is the same
// reference with the currency's digit after it, the person's account in that currency. (The
// ledger takes the default currency's ten-digit spelling for the nine-digit account as well.)

function defaultCurrency(store) {
  const row = (store.settings || []).find((s) => s.name === 'CurrencyDefualtID');
  return (row && Number(row.value)) || 1;
}

// The account of customer `customerRef` in currency `currencyRef` (absent: the default one).
// A customer the server does not know is booked on the account its id gives.
function personAccountRef(store, customerRef, currencyRef) {
  const customer = store.customer(customerRef);
  const own = customer && customer.accountRef ? customer.accountRef : 110300000 + (customerRef || 0);
  const currency = currencyRef || defaultCurrency(store);
  return currency === defaultCurrency(store) ? own : own * 10 + currency;
}

module.exports = { personAccountRef };
