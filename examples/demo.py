"""A first session with vemar_lyx."""

import vemar_lyx

print(f"vemar_lyx {vemar_lyx.version()}")
print("This demo will start the local trading-server simulator over wss://, log in with a generated")
print("certificate, list the accounts, receive an event and an order notification through callbacks,")
print("recover events and log out, once the CoreSDK class is available.")
