XMLWrite("<?xml version=""1.0""?>")
XMLWrite(_CR)
XMLWrite("<Products count=""")
xOut(NUM_PRODUCTS)
XMLWrite(""">")
gotoProduct(0)
WHILE currentProduct < NUM_PRODUCTS
XMLWrite("<Product>")
Tag "Model", "a=1|b=2", Q.ModelNumber
TagNE "Dash", "", Q.DashCode
XMLWrite("</Product>")
nextProduct
END WHILE
XMLWrite("</Products>")
